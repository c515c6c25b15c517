// String natives: slices, search, replace, split and join, codes.
PRINTLN left('abc', 5), '|', right('abc', 2), '|', mid('abcdef', 2, 100), '|', mid('abc', 3), '|'
PRINTLN instr('Hello', 'L', 0, bool.false), ' ', instr('Hello', 'L', 0, bool.true), ' ', instrrev('abcabc', 'b', 3, bool.true)
PRINTLN replace('aXbx', 'x', '-'), ' ', replace('aXbx', 'x', '-', 0, bool.true), ' ', replace('aaa', 'a', 'aa')
string parts[]
parts = split('a,,b', ',')
PRINTLN length(parts), ' ', join(parts, '+')
PRINTLN soundex('Robert'), ' ', soundex('Tymczak'), ' ', levenshtein('flaw', 'lawn'), ' ', levenshtein('', 'abc', 2, 1, 1)
PRINTLN upper('abc'), '|', trim('  x  '), '|', ltrim('  x '), '|', rtrim(' x  '), '|'
PRINTLN concat('a', 'b', 'c'), ' ', repeat('ab', 3), ' ', chr(65), ' ', ord('A'), ' ', ord('')
PRINTLN replace('aXbXc', 'x', '', 2, bool.false), '|', replace('Aa', 'a', ''), '|', replace('aAbBab', 'AB', '.', 1, bool.false), '|', lower('AbC'), '|', upper('')
