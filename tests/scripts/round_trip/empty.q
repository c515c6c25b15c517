// An empty program round-trips.
