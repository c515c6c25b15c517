// xml_node from a script: elements become objects named by their tags,
// text around a child element joins, attributes, a broken document's line,
// an ISO-8859-1 declaration inside load_string's (already Unicode) text,
// entity expansion beyond the amplification limit, and empty arguments.
INSTANCE xml_node doc
END
PRINTLN doc.load_string("<a k=\"v\">x<b/>y<b n=\"2\"/></a>")
PRINTLN length(doc.children_if_nameof("a")), " ", length(doc.get_elements_by_tagname("b"))
xml_node a = doc.child_first()
PRINTLN a.nameof(), " ", a.text, " ", a.get_attribute("k"), " ", a.has_attribute("k"), " ", a.has_attribute("z")
xml_node b = a.child_first()
PRINTLN b.has_attributes, " ", b.get_attribute("n"), "|"
INSTANCE xml_node broken
END
PRINTLN broken.load_string("<a>\n<b>\n</a>")
INSTANCE xml_node latin
END
PRINTLN latin.load_string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><w>é</w>")
xml_node w = latin.child_first()
PRINTLN w.text
INSTANCE xml_node laughs
END
PRINTLN laughs.load_string("<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]><l>&h;</l>")
PRINTLN doc.load(""), " ", doc.load("no-such.xml")
