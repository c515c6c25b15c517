#DEFINE DEBUG = 1
DEFINE visobj_2d Button
  PROPERTY INT width, height = 10, 20
  METHOD Click(INT x, y) RETURNS INT
    IF x > 0 AND NOT y == 1
      x = a[i++] + f(--j, "s\n") * 2
    ELSEIF y
      PRINTLN 'a', `b`
    ELSE
      RETURN 0x1f + 0b101 - 1.5e3
    END IF
    LOOP i < 10
      EXITLOOP
    END LOOP
    SWITCH x
    CASE 1, 2:
      .self.x = .y
    ELSE
      DELETE o
    END SWITCH
  END METHOD
  EVENT on_done(INT code)
END DEFINE
INSTANCE button OkButton
  WITH a, b = 1, 2
  END WITH
END
x = 10 IN 2 TWEEN {ease_in, linear}, my_curve
y += 1 EVERY 0.5
INCLUDE "a" ; comment
/* block
comment */
#IF DEBUG
#OPTIMIZE
#ELSE IF LEVEL
#END IF
