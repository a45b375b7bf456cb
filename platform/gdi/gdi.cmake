# Programs that draw text load fontconfig and Pango; the sanitizers need to be
# told about what those libraries do (see sanitizer/SanitizerSuppressions.cpp).
add_library(kvsanitizersuppressions OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer/SanitizerSuppressions.cpp)
set_property(GLOBAL APPEND PROPERTY KV_LIBRARIES kvsanitizersuppressions)
