# Tokens travel to this origin: plain http is only acceptable when it never leaves the machine.
function(vantrel_check_service_origin origin)
  if(NOT origin MATCHES "^(https?)://([^/:]+|\\[[^]]+\\])(:[0-9]+)?$")
    message(FATAL_ERROR "VANTREL_SERVICE_ORIGIN '${origin}' must look like https://host[:port] (no path)")
  endif()
  set(scheme "${CMAKE_MATCH_1}")
  set(host "${CMAKE_MATCH_2}")
  if(scheme STREQUAL "http" AND NOT host MATCHES "^(localhost|127\\.[0-9.]+|\\[::1\\])$")
    message(FATAL_ERROR "VANTREL_SERVICE_ORIGIN '${origin}' uses plain http for a remote host; "
                        "use https (plain http is allowed for loopback only)")
  endif()
endfunction()
