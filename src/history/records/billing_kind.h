#pragma once
// Which billing page the rail's plan buttons ask for.

namespace talvo::history {

enum class BillingKind { portal, checkout };

}  // namespace talvo::history
