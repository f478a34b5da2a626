# X11 integration: libxcb with XTest and XFixes (BIG-REQUESTS comes with libxcb).
find_package(Threads REQUIRED)
talvo_pkg(XCB xcb xcb-xtest xcb-xfixes)
list(APPEND talvo_app_deps PkgConfig::XCB Threads::Threads)
