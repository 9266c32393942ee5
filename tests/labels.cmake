# Labels of the discovered tests, by name: unit or end-to-end; x87 for the
# comparisons with the hardware; slow for what takes more than a few seconds
# in a debug build.
foreach(test IN LISTS potencia_unit_tests)
  if(test MATCHES "ExtendedAgainstX87|^ModelTest\\.")
    set_tests_properties("${test}" PROPERTIES LABELS "unit;x87;slow")
  elseif(test MATCHES "^FingerprintTest\\.|^ReadingTest\\.AScaleBeyond")
    set_tests_properties("${test}" PROPERTIES LABELS "unit;slow")
  else()
    set_tests_properties("${test}" PROPERTIES LABELS "unit")
  endif()
endforeach()
foreach(test IN LISTS potencia_end_to_end_tests)
  if(test MATCHES "^FaultTest\\.AGigabyte")
    set_tests_properties("${test}" PROPERTIES LABELS "end-to-end;slow")
  else()
    set_tests_properties("${test}" PROPERTIES LABELS "end-to-end")
  endif()
endforeach()
