// A package built with qvxfile, written, opened again (mounted) and read
// through the file cache under the package's path.
// The package is written to the scratch folder, named by the last argument.
STRING work = program.args[length(program.args) - 1] + "/"
STRING made = work + "made.qvx"
INSTANCE qvxfile pkg
END
PRINTLN "closed: ", length(pkg.manifest())
pkg.filename = made
PRINTLN "new: ", length(pkg.manifest())
pkg.add_file_source("scripts\\start.q")
pkg.add_resource_string(qvxfile.compressed, "Notes\\Hello.txt", "hello from the package, hello from the package")
pkg.do_keywords("greeting", "text")
pkg.do_keywords()
pkg.do_thumbnail("thumbs/hello.png")
pkg.add_resource(qvxfile.load_on_demand, "later.dat")
pkg.add_resource(qvxfile.load_now, "disk.txt")
pkg.add_resource_file(0, "copy.txt", "disk.txt")
pkg.add_resource_file(0, "ghost.txt", "no-such.txt")
pkg.add_resource_string(0, "copy.txt", "refused: the name is taken")
pkg.do_keyword("lost")
pkg.add_resource_from(0, "x", pkg)
pkg.remove_resource("nothing")
pkg.write()
pkg.close()
PRINTLN "after close: ", length(pkg.manifest())
PRINTLN "by path: ", load_string(made + "/notes/hello.txt"), "|"
pkg.filename = made
PRINTLN replace(join(pkg.manifest(), ","), lower(work), "")
PRINTLN load_string(made + "/notes/hello.txt")
PRINTLN load_string(upper(made) + "\\Copy.TXT"), "|"
PRINTLN load_string(work + "MADE.QVX\\Copy.TXT")
PRINTLN load_string(made + "/later.dat"), "|"
INSTANCE qvxfile other
END
other.filename = made
other.close()
PRINTLN "still open for pkg: ", length(pkg.manifest())
pkg.filename = ""
PRINTLN "emptied: ", length(pkg.manifest())
PRINTLN "constants: ", qvxfile.load_now, " ", qvxfile.load_first, " ", qvxfile.load_on_demand, " ", qvxfile.load_always_on_demand, " ", qvxfile.compressed, " ", qvxfile.encrypted
