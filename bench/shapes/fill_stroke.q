// The blobs as shapes: filled, with a black stroke of width 2 and miter
// joins (Love2D's default), each rebuilt from its commands every frame.
INCLUDE "blobs.inc"

METHOD make()
INT i = 0
LOOP i < count
INSTANCE shape p
END
p.closed = 1
p.filled = 1
p.fill_color = 0x80FF40FF
p.stroke_width = 2
p.stroke_join = shape.join_miter
shapes[i] = p
i += 1
END LOOP
place(0)
END

make()
