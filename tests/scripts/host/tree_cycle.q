// The object tree from script: a cycle is refused with a warning and the
// tree stays as it was; navigation and listings afterwards.
DEFINE visobj_2d Node
END
INSTANCE Node top
END
INSTANCE Node middle
END
INSTANCE Node leaf
END
top.add(middle)
middle.add(leaf)
leaf.add(top)
top.set_parent(leaf)
PRINTLN top.parent().nameof(), " ", middle.parent().nameof(), " ", leaf.parent().nameof()
PRINTLN top.children().length(), " ", leaf.children().length()
