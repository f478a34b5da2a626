/*
 * Turns an application's playground declaration and the launch options into a session on the
 * runtime. The application's initial state, scenes and preference name are gathered first, and the
 * session maker then judges the options against them. Its answer decides between ending the
 * process, installing the session and leaving the runtime alone.
 */
#include "kelp/tooling/playground_env.h"

#include "kelp/app/app_spec.h"
#include "kelp/playground/launch.h"
#include "kelp/tooling/exit_with_message.h"
#include "kelp/windows/app_id.h"

namespace kelp::tooling {

void playground_env(runtime::Runtime& rt, const app::AppSpec& app,
                    const std::optional<std::optional<std::string>>& playground,
                    const std::optional<std::string>& variant, bool interactive) {
  if (!app.playground) return;
  playground::AppSide side{.initial_state = app.initial_state};
  for (const app::Scene& scene : app.scenes) side.scenes.push_back({.name = scene.name, .set = scene.set});
  // The preferences are the application's: under its id once it set one, else under its title.
  std::string app_name = windows::app_id();
  if (app_name.empty()) app_name = app.title;
  const playground::LaunchOptions options{
      .playground = playground, .variant = variant, .interactive = interactive, .app_name = std::move(app_name)};
  auto session = playground::make_session(*app.playground, std::move(side), options);
  if (!session) exit_with_message(session.error());
  // A null session is no error: nothing is installed then.
  if (*session) playground::install(rt, std::move(*session));
}

}  // namespace kelp::tooling
