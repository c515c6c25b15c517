// Resources of a module built by the resource compiler; the case's script
// compares what this prints with an independent reader's listing.
PRINTLN "types ", join(io.enum_resource_types("fixture.dll"), ",")
PRINTLN "names TEXT ", join(io.enum_resource_names("fixture.dll", "TEXT"), ",")
PRINTLN "names #10 ", join(io.enum_resource_names("fixture.dll", "#10"), ",")
PRINTLN "names #16 ", join(io.enum_resource_names("fixture.dll", "#16"), ",")
PRINTLN "bytes TEXT GREETING ", io.load_binary_resource("fixture.dll", "TEXT", "GREETING")
PRINTLN "bytes #10 HELLO ", io.load_binary_resource("fixture.dll", "#10", "HELLO")
PRINTLN "bytes #10 #7 ", io.load_binary_resource("fixture.dll", "#10", "#7")
PRINTLN "bytes #16 #1 ", io.load_binary_resource("fixture.dll", "#16", "#1")
PRINTLN "text ", io.load_resource("fixture.dll", "#10", "hello")
PRINTLN "unicode ", io.load_unicode_resource("fixture.dll", "text", "greeting")
PRINTLN "missing [", io.load_resource("fixture.dll", "#10", "absent"), "] [", io.load_resource("fixture.dll", "#99", "#1"), "]"
PRINTLN "not a module [", join(io.enum_resource_types("fixture.rc"), ","), "]"
PRINTLN "no file [", io.load_binary_resource("no-such.dll", "#16", "#1"), "]"
