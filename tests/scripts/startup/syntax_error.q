println("unclosed"
