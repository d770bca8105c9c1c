# Runs the configure-time origin check on one value: cmake -DORIGIN=<origin> -P check_origin.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ServiceOrigin.cmake)
vantrel_check_service_origin("${ORIGIN}")
