-- The smallest program: the cost of starting and stopping.
print("empty 1")
