// A loop that runs hot in a program that ends soon after: it is done long
// before its optimised version could be.
INT total = 0
INT i = 0
LOOP i < 200000
total += i % 7
i += 1
END LOOP
PRINTLN "total " + total
