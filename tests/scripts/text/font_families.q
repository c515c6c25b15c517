// SYSTEM's font_family_exists: every family name the system's font list
// reports counts, matched exactly (the DejaVu fonts come with the set-up).
STRING families[]
families[0] = "DejaVu Sans"
families[1] = "DejaVu Sans Condensed"
families[2] = "DejaVu Sans Mono"
families[3] = "DejaVu Serif"
families[4] = "dejavu sans"
families[5] = "DejaVu"
families[6] = "No Such Family"
families[7] = ""
INT i = 0
LOOP i < 8
  PRINTLN "[", families[i], "] ", SYSTEM.font_family_exists(families[i])
  i += 1
END LOOP
