// Encoders and digests against their reference values.
println(md5('abc'), ' ', md5(''), '|')
println(base64_encode('foobar'), ' ', base64_decode('Zm9vYmE='))
println(url_encode('a b-c'), ' ', url_decode('a%2x'))
println(xml_encode('a<b'), ' ', xml_decode('&amp;amp;'))
println(crc32('123456789'))
