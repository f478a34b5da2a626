# Shaping (HarfBuzz), font tables and outlines (FreeType), segmentation and bidi (ICU),
# the system font enumeration behind named families (fontconfig), colour icons (librsvg).
talvo_pkg(KELP_TEXT harfbuzz freetype2 icu-uc icu-i18n fontconfig librsvg-2.0)
list(APPEND kelp_deps PkgConfig::KELP_TEXT)
