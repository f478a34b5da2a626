# Unicode character properties for smart spacing.
talvo_pkg(ICU_UC icu-uc)
list(APPEND talvo_app_deps PkgConfig::ICU_UC)
