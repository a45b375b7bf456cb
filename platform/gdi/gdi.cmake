# Programs that draw text load fontconfig; the leak checker needs to be told
# about its encoded pointers (see sanitizer/LeakSuppressions.cpp).
add_library(kvleaksuppressions OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer/LeakSuppressions.cpp)
set_property(GLOBAL APPEND PROPERTY KV_LIBRARIES kvleaksuppressions)
