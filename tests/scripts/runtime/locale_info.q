// locale_info made by a script and SYSTEM's own, for a German user who
// measures in U.S. units; then the script switches SYSTEM's locale.
INSTANCE locale_info here
END
PRINTLN here.iso2, " ", here.iso3, " ", here.is_metric, " ", here.latitude, " ", here.longitude
PRINTLN here.friendly_name, " / ", here.location
PRINTLN system.locale, " ", system.locale_info.iso3
system.locale = "French (Canada)"
PRINTLN system.locale_info.friendly_name, " ", system.locale_info.is_metric
system.locale = "German (Germany)"
PRINTLN system.locale_info.friendly_name, " ", system.locale_info.is_metric
