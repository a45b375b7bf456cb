# The X11 driver presents with plain Xlib; its tests and benchmarks inject
# input through XTest. GLOBAL so that the test folders can link the targets.
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET GLOBAL xtst)
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET GLOBAL xext)
