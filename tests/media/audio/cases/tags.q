// get_tags: the length and the main tags, texts trimmed (white space only
// gives null); nothing for a sound under a second or a file that cannot be
// read. get_album_art: the first PNG or JPEG picture, kept in memory under
// a name made from the file's; is_drm_protected: a Windows Media header
// with an encryption object.
STRING tags[]
METHOD show(STRING file)
tags = get_tags(file)
STRING line = file + ":"
STRING names[] = keys(tags)
INT i = 0
LOOP i < length(names)
line = line + " " + names[i] + "=[" + tags[names[i]] + "]"
i += 1
END LOOP
PRINTLN line, " (", length(tags), " keys)"
END
show("tagged.mp3")
show("covers.m4a")
show("long.flac")
show("short.mp3")
show("missing.mp3")
show("words.xyz")
PRINTLN "art: ", get_album_art("tagged.mp3"), " ", get_album_art("covers.m4a"), " [", get_album_art("gif.mp3"), "] [", get_album_art("tone440.wav"), "] [", get_album_art("missing.mp3"), "]"
PRINTLN "protected: ", is_drm_protected("protected.wma"), " ", is_drm_protected("advanced.wma"), " ", is_drm_protected("plain.wma"), " ", is_drm_protected("tagged.mp3"), " ", is_drm_protected("missing.wma")
system.quit()
