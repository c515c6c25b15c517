// A data kiosk: it downloads a feed of weather stations over HTTP, reads
// the XML, keeps the stations in an SQLite database and shows them in a
// list, warmest first, that scrolls with the wheel or a drag up or down.
// Click a row to pick it. Escape quits.
//
//   build/quarix examples/data_kiosk/start.q http://HOST:PORT/feed.xml
//
// The address is the word after the script; without one the kiosk asks
// http://127.0.0.1:8000/feed.xml (see README.md).

STRING feed_url = "http://127.0.0.1:8000/feed.xml"
INT arg_count = length(program.args)
IF arg_count > 0 && left(program.args[arg_count - 1], 7) == "http://"
feed_url = program.args[arg_count - 1]
END IF

INT row_pitch = 40   // pixels from one row to the next
INT list_top = 60
INT first = 1        // the row shown in the list's first place, from 1
INT picked = 0       // the row picked, 0 when none
VAR rows[][]         // the stations, as the database gives them back

METHOD on_init()
window.title = "Data kiosk"
window.width = 480
window.height = 360
window.top_color = 0x204060FF
window.bottom_color = 0x204060FF
END

INSTANCE style heading_style
.font_size = 24
.font_color = 0xF0E0D0FF
END
INSTANCE style row_style
.font_size = 20
.font_color = 0xF0E0D0FF
END

INSTANCE text_static_2d heading
.x = 20
.y = 14
.width = 440
.height = 36
.style = heading_style
.text = "Loading the stations..."
END

// The picked row's band, drawn under the rows: a white picture tinted.
INSTANCE image band
.filename = "white.png"
.tint = 0x80FF40FF
.x = 10
.width = 460
.height = 36
.visible = 0
END

// The list has six places; scrolling changes which rows they show. Each
// place knows its number and reports a click on it.
DEFINE text_static_2d ListPlace
PROPERTY INT place = 0
METHOD on_mouse_click(INT x, INT y, INT buttons)
pick(first + .place)
END
END
INSTANCE ListPlace place0
END
INSTANCE ListPlace place1
END
INSTANCE ListPlace place2
END
INSTANCE ListPlace place3
END
INSTANCE ListPlace place4
END
INSTANCE ListPlace place5
END
ListPlace places[]
places[0] = place0
places[1] = place1
places[2] = place2
places[3] = place3
places[4] = place4
places[5] = place5
INT n = 0
LOOP n < length(places)
places[n].place = n
places[n].x = 20
places[n].y = list_top + n * row_pitch + 6
places[n].width = 440
places[n].height = 30
places[n].style = row_style
n += 1
END LOOP

// The feed is fetched without blocking the window: on_complete follows.
INSTANCE http feed
END
INSTANCE database_sqlite db
.filename = ":memory:"
END

// The feed is saved to a file in the user's data folder and read from
// there: "result" holds only bodies sent as text (text/..., JSON), and
// servers send XML files as application/xml.
STRING feed_file = system.path_my_appdata + "/quarix-data-kiosk/feed.xml"

METHOD on_load()
io.make_directory(system.path_my_appdata + "/quarix-data-kiosk")
feed.async = 1
feed.get_file(feed_url, feed_file)
END

// A request that fails (no server, an error status) ends with on_error
// and the reason instead.
METHOD on_error(http request, STRING reason)
PRINTLN "the feed could not be loaded: ", reason
heading.text = "No data: the feed could not be loaded"
END

METHOD on_complete(http request)
INSTANCE xml_node doc
END
IF !doc.load(feed_file)
PRINTLN "the feed is not XML"
heading.text = "No data: the feed is damaged"
RETURN
END IF
store(doc.get_elements_by_tagname("station"))
rows = db.select("SELECT name, temperature FROM stations ORDER BY temperature DESC, name")
PRINTLN "rows ", length(rows)
heading.text = "" + length(rows) + " stations, warmest first"
show_from(1)
END

// Each station becomes a row of the table; the values are bound, never
// pasted into the SQL text.
METHOD store(xml_node stations[])
db.exec("CREATE TABLE stations (name TEXT, temperature INTEGER)")
INT i = 0
LOOP i < length(stations)
xml_node station = stations[i]
VAR values[]
values[0] = station.get_attribute("name")
values[1] = station.get_attribute("temperature")
db.exec("INSERT INTO stations VALUES (?1, ?2)", values)
i += 1
END LOOP
END

// Shows the rows from row `from` on, kept within the rows there are.
METHOD show_from(INT from)
INT last_first = length(rows) - length(places) + 1
IF from > last_first
from = last_first
END IF
IF from < 1
from = 1
END IF
IF from == first && places[0].text != ""
RETURN
END IF
first = from
INT i = 0
LOOP i < length(places)
INT row = first + i
IF row <= length(rows)
places[i].text = "" + row + ". " + rows[row - 1]["name"] + ", " + rows[row - 1]["temperature"] + " degrees"
ELSE
places[i].text = ""
END IF
i += 1
END LOOP
place_band()
INT shown_last = first + length(places) - 1
IF shown_last > length(rows)
shown_last = length(rows)
END IF
PRINTLN "showing rows ", first, " to ", shown_last
END

// The band sits under the picked row while that row is in view.
METHOD place_band()
INT where = picked - first
band.visible = picked > 0 && where >= 0 && where < length(places)
band.y = list_top + where * row_pitch + 2
END

METHOD pick(INT row)
IF row < 1 || row > length(rows)
RETURN
END IF
picked = row
place_band()
PRINTLN "picked row ", row, ": ", rows[row - 1]["name"]
END

// The wheel moves one row a notch; a drag moves the rows with the pointer.
METHOD on_mouse_wheel(INT x, INT y, INT buttons, INT delta)
IF length(rows) > 0
show_from(first + delta / 120)
END IF
END
INT drag_from = 0
METHOD on_mouse_down(INT x, INT y, INT buttons)
drag_from = y
END
METHOD on_mouse_up(INT x, INT y, INT buttons)
INT moved = (drag_from - y) / row_pitch
IF moved != 0 && length(rows) > 0
show_from(first + moved)
END IF
END

// The list is 480 pixels wide: in a wider window it moves to the middle.
INT list_left = 0
METHOD on_resize()
INT left_edge = (window.width - 480) / 2
IF left_edge < 0
left_edge = 0
END IF
IF left_edge == list_left
RETURN
END IF
list_left = left_edge
heading.x = list_left + 20
band.x = list_left + 10
INT i = 0
LOOP i < length(places)
places[i].x = list_left + 20
i += 1
END LOOP
PRINTLN "list moved to x ", list_left, " in ", window.width, " by ", window.height
END

METHOD on_key_down(INT code, INT modifiers)
IF code == key.escape
system.quit()
END IF
END
