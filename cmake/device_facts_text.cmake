# Script mode (cmake -P): writes resources/device_facts.json into a C++ source as the text that
# src/records/device_facts.cpp parses, a constant the program has before any static is set up
# (the simulated mouse's ids are read while statics are). A file that is not JSON, or whose
# vendor list this build cannot read, fails the build here.
#   cmake -DINPUT=<device_facts.json> -DOUTPUT=<generated .cpp> -P device_facts_text.cmake
include(${CMAKE_CURRENT_LIST_DIR}/device_facts.cmake)
file(READ ${INPUT} text)
string(JSON kind ERROR_VARIABLE error TYPE "${text}")
if(error OR NOT kind STREQUAL "OBJECT")
  message(FATAL_ERROR "${INPUT} is not a JSON object: ${error}")
endif()
kt_mouse_vendor_ids(${INPUT} ids)
if(text MATCHES "\\)facts\"")
  message(FATAL_ERROR "${INPUT} holds )facts\", which ends the text in the generated source")
endif()
file(CONFIGURE OUTPUT ${OUTPUT} @ONLY CONTENT [=[// Written by cmake/device_facts_text.cmake from resources/device_facts.json. Do not edit.
#include <string_view>

namespace kt::device {

extern constinit const std::string_view kDeviceFactsText = R"facts(@text@)facts";

}  // namespace kt::device
]=])
