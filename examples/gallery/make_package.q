// Packs the gallery into one file the engine runs as it runs start.q:
//   build/quarix --renderer=null examples/gallery/make_package.q [OUT.qvx]
// Without OUT the package is gallery.qvx beside this script. Names inside
// a package use "\" between folders; the gallery asks for
// "pictures/1.png" and finds "pictures\1.png" in the mounted package.
STRING out = "gallery.qvx"
// The words after the script's name are its arguments: the last one is
// the package to write, when there is one after this script.
INT count = length(program.args)
IF count > 0 && right(program.args[count - 1], 4) == ".qvx"
out = program.args[count - 1]
END IF
INSTANCE qvxfile pkg
END
pkg.filename = out
pkg.add_resource_file(0, "start.q", "start.q")
INT n = 1
LOOP n <= 6
pkg.add_resource_file(0, "pictures\\" + n + ".png", "pictures/" + n + ".png")
n += 1
END LOOP
PRINTLN "packing ", length(pkg.manifest()), " files into ", out
pkg.write()
pkg.close()
