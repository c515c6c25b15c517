// Properties in value and block form, methods reaching members through
// the leading dot, member instances, inheritance, events and RAISE.
DEFINE visobj_2d Counter
PROPERTY INT count = 2
PROPERTY INT step
PRINTLN "block form sees ", .step
END
METHOD bump(INT by)
.count += by
END
METHOD total() RETURNS INT
RETURN .count * 10
END
EVENT on_changed(INT to)
END
DEFINE Counter Fancy
PROPERTY STRING label = "fancy"
METHOD on_changed(INT to)
PRINTLN .label, " changed to ", to
END
END
DEFINE visobj_2d Part
PRINTLN "part of ", .nameof()
END
DEFINE visobj_2d Whole
INSTANCE Part left
END
INSTANCE Part right
END
END
INSTANCE Counter c1
END
c1.bump(3)
c1.bump(4)
PRINTLN c1.count, " ", c1.step, " ", c1.total()
INSTANCE Fancy f1
END
f1.bump(1)
PRINTLN f1.count, " ", f1.label
RAISE f1.on_changed(f1.count)
RAISE c1.on_changed(1)
INSTANCE Whole w1
END
INSTANCE Whole w2
END
PRINTLN w1.left.nameof(), " ", w2.right.typeof()
PRINTLN w1.children().length(), " ", w1.left.parent().nameof()
