#pragma once
// Elements and committed nodes share their handler table, decoration, control
// and text records as copy-on-write records on the UI thread.

#include "base/rc.h"

namespace kelp::el {

using base::Rc;
using base::Weak;

}  // namespace kelp::el
