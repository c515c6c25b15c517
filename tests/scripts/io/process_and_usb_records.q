// The process and usb records as scripts see them: the defaults their
// constructors write, members set and read back through the compiled
// layout, and the refusals of idle objects.
INSTANCE process p
END
PRINTLN p.state, " ", p.pid, " ", p.start_minimized
p.start_minimized = 1
PRINTLN p.start_minimized, " ", p.state, " ", p.close(), " ", p.minimize(), " ", p.restore(), " ", p.maximize()
p.key_press(0, 0)
INSTANCE usb u
END
PRINTLN u.state, " ", u.vendor_id, " ", u.product_id, " ", u.sample_count, " ", u.timer_delay
u.vendor_id = 4660
u.product_id = 22136
u.sample_count = 3
u.timer_delay = 16
PRINTLN u.vendor_id, " ", u.product_id, " ", u.sample_count, " ", u.timer_delay, " ", u.state
PRINTLN "[", u.result(1), "] [", u.result(-1), "] [", u.result(500), "]"
PRINTLN u.request("ab", 2), " ", u.request("c", 1), " ", u.result(1)
