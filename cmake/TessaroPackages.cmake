# Debian libraries the platform layers are built on, as imported targets.
# Each is linked PRIVATE by the layers platform.md assigns it to.
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
pkg_check_modules(TRACKER_SPARQL REQUIRED IMPORTED_TARGET tracker-sparql-3.0)
pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract)
pkg_check_modules(LEPT REQUIRED IMPORTED_TARGET lept)
pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
# Mounted volumes and network server volumes (the carbon layer's VolumeMonitor).
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
