// The bundled example: greets from the engine.
println("Hello from Quarix!")
