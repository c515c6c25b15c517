INCLUDE "time_unix_cases.inc"
