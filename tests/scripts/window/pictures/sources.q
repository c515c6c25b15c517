// The same picture file shown from three sources: the disk (beside this
// script), a package the engine's package writer makes in the scratch
// folder, and the loopback HTTP server the input starts (it writes the
// server's port into the scratch folder once the server listens). The
// package and the server hold it under names no folder searched holds, so
// neither can be found on the disk instead. The input probes one pixel of
// each quadrant of each.
METHOD on_init()
window.width = 200
window.height = 100
window.top_color = 0x000000FF
window.bottom_color = 0x000000FF
END
// The runner names its scratch folder only in the log's path: --output=WORK/log.
STRING work = replace(program.args[2], "--output=", "")
work = left(work, length(work) - 3)
STRING made = work + "pictures.qvx"
INSTANCE qvxfile pkg
END
pkg.filename = made
pkg.add_resource_file(0, "shown\\packaged.png", "quadrants.png")
pkg.write()
pkg.close()
INSTANCE image from_disk
END
from_disk.x = 10
from_disk.y = 10
from_disk.filename = "quadrants.png"
INSTANCE image from_package
END
from_package.x = 70
from_package.y = 10
from_package.filename = made + "/shown/packaged.png"
INSTANCE image from_server
END
from_server.x = 130
from_server.y = 10
PRINTLN "disk: ", from_disk.native_width, "x", from_disk.native_height, " package: ", from_package.native_width, "x", from_package.native_height
INT frames = 0
STRING url = ""
METHOD on_tick()
IF url == "" && io.file_exists(work + "port.txt")
url = "http://127.0.0.1:" + load_string(work + "port.txt") + "/file/served.png"
from_server.filename = url
PRINTLN "server: ", from_server.native_width, "x", from_server.native_height
END IF
IF url != ""
frames += 1
END IF
IF frames == 5
PRINTLN "ready"
END IF
END
METHOD on_key_down(INT key, INT modifiers)
IF key == 27
system.quit()
END IF
END
