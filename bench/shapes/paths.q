// The blobs as path_2d outlines, drawn as white lines.
INCLUDE "blobs.inc"

METHOD make()
INT i = 0
LOOP i < count
INSTANCE path_2d p
END
p.closed = 1
shapes[i] = p
i += 1
END LOOP
place(0)
END

make()
