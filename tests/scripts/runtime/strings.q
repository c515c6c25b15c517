// String natives: slices, search, replace, split and join, codes.
println(left('abc', 5), '|', right('abc', 2), '|', mid('abcdef', 2, 100), '|', mid('abc', 3), '|')
println(instr('Hello', 'L', 0, false), ' ', instr('Hello', 'L', 0, true), ' ', instrrev('abcabc', 'b', 3, true))
println(replace('aXbx', 'x', '-'), ' ', replace('aXbx', 'x', '-', 0, true), ' ', replace('aaa', 'a', 'aa'))
string parts[]
parts = split('a,,b', ',')
println(length(parts), ' ', join(parts, '+'))
println(soundex('Robert'), ' ', soundex('Tymczak'), ' ', levenshtein('flaw', 'lawn'), ' ', levenshtein('', 'abc', 2, 1, 1))
println(upper('abc'), '|', trim('  x  '), '|', ltrim('  x '), '|', rtrim(' x  '), '|')
println(concat('a', 'b', 'c'), ' ', repeat('ab', 3), ' ', chr(65), ' ', ord('A'), ' ', ord(''))
