// Encoders and digests against their reference values.
PRINTLN md5('abc'), ' ', md5(''), '|'
PRINTLN base64_encode('foobar'), ' ', base64_decode('Zm9vYmE=')
PRINTLN url_encode('a b-c'), ' ', url_decode('a%2x')
PRINTLN xml_encode('a<b'), ' ', xml_decode('&amp;amp;')
PRINTLN crc32('123456789')
