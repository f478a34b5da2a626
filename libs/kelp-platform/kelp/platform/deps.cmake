# The windowing layer: xkbcommon for keysyms and key text (both backends), and
# for X11 libxcb with RandR (displays, refresh rates), XKB (the keymap through
# xkbcommon-x11), Shape (click-through input shapes), Render (custom cursors),
# XTest and XFixes (the tests inject input and read the cursor back), and XInput
# (an overlay's companion hears pointer motion over the whole screen).
talvo_pkg(KELP_PLATFORM xkbcommon xkbcommon-x11 xcb xcb-randr xcb-xkb xcb-shape xcb-render xcb-xtest xcb-xfixes xcb-xinput)
list(APPEND kelp_platform_deps PkgConfig::KELP_PLATFORM)
