// Methods index the maps they are handed: numbers, strings, objects of a
// script class, the nodes a native returns (passed straight from the call
// or through a variable); a write through the parameter reaches the
// caller's map, which the parameter names, not copies.
METHOD ints(INT a[])
PRINTLN "ints ", length(a), " ", a[1]
a[0] = 9
PRINTLN "written ", a[0]
END
INT v[]
v[0] = 5
v[1] = 7
ints(v)
PRINTLN "caller ", v[0]
METHOD strs(STRING a[])
STRING s = a[1]
PRINTLN "strs ", s, " ", a[0]
END
STRING w[]
w[0] = "x"
w[1] = "y"
strs(w)
DEFINE visobj_2d Thing
PROPERTY INT k = 3
END
INSTANCE Thing t1
END
Thing things[]
things[0] = t1
METHOD objs(Thing a[])
Thing one = a[0]
PRINTLN "objs ", one.k, " ", a[0].k
END
objs(things)
INSTANCE xml_node doc
END
doc.load_string("<a><s n=\"1\"/><s n=\"2\"/></a>")
METHOD walk(xml_node items[])
xml_node second = items[1]
PRINTLN "nodes ", length(items), " ", second.get_attribute("n")
END
walk(doc.get_elements_by_tagname("s"))
xml_node list[] = doc.get_elements_by_tagname("s")
walk(list)
