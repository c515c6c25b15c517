// Requests of no bytes queue like any other (an empty text included); a
// negative size is refused with a log line and queues nothing.
INSTANCE usb u
END
PRINTLN u.request("", 0), " ", u.request("abc", 0), " ", u.request("", 5)
PRINTLN u.request("abc", -1), " ", u.request("", -7)
PRINTLN u.request("d", 1), " ", u.result(4)
