// Events per class and per instance: a method named like an event of the
// class handles it for every object of the class; an INSTANCE body's own
// method handles it for that object alone. Methods bind statically.
DEFINE object Animal
METHOD speak() RETURNS STRING
RETURN "animal"
END
EVENT on_poke(INT n)
END
DEFINE Animal Dog
METHOD speak() RETURNS STRING
RETURN "dog"
END
METHOD on_poke(INT n)
PRINTLN "dog handler ", n, " for ", .nameof()
END
END
INSTANCE Dog d1
END
INSTANCE Dog d2
METHOD on_poke(INT n)
PRINTLN "d2's own handler ", n
END
METHOD speak() RETURNS STRING
RETURN "d2"
END
END
INSTANCE Dog d3
METHOD on_poke(INT n)
PRINTLN "d3's own handler ", n
END
END
INSTANCE Animal plain
END
RAISE d1.on_poke(1)
RAISE d2.on_poke(2)
RAISE d3.on_poke(3)
RAISE plain.on_poke(4)
Animal a = d1
RAISE a.on_poke(5)
a = d2
RAISE a.on_poke(6)
PRINTLN "static binding: ", a.speak(), " ", d1.speak(), " ", d2.speak()
// An event with a handler of another signature is only a method.
DEFINE object Button
EVENT on_press(INT times)
METHOD on_press(STRING why)
PRINTLN "wrong: not the event's handler"
END
END
INSTANCE Button b1
END
RAISE b1.on_press(1)
PRINTLN "end"
