# Word segmentation, lower-casing and character properties come from ICU.
talvo_pkg(ICU icu-uc icu-i18n)
list(APPEND talvo_api_deps PkgConfig::ICU)
