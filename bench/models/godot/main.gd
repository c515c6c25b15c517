# The scene of bench/models/static_models.q: 200 instances of one grid half
# a unit across of 50 x 100 squares (10,000 triangles), twenty columns of
# ten 0.7 units apart, a directional light from +z, the camera 20 units
# back with a 30-degree vertical field of view. After one second of warm-up
# the frames of the next three seconds (and at least two) are counted.
extends Spatial

const COLUMNS = 50
const ROWS = 100
var frames = 0
var counted = 0
var started = 0

func grid_mesh():
	var vertices = PoolVector3Array()
	var normals = PoolVector3Array()
	for j in range(ROWS + 1):
		for i in range(COLUMNS + 1):
			vertices.append(Vector3(-0.25 + 0.5 * i / COLUMNS, -0.25 + 0.5 * j / ROWS, 0))
			normals.append(Vector3(0, 0, 1))
	var indices = PoolIntArray()
	for j in range(ROWS):
		for i in range(COLUMNS):
			var a = j * (COLUMNS + 1) + i
			var c = a + COLUMNS + 1
			# Godot's front faces wind clockwise.
			indices.append_array([a, a + 1 + COLUMNS + 1, a + 1, a, c, a + 1 + COLUMNS + 1])
	var arrays = []
	arrays.resize(Mesh.ARRAY_MAX)
	arrays[Mesh.ARRAY_VERTEX] = vertices
	arrays[Mesh.ARRAY_NORMAL] = normals
	arrays[Mesh.ARRAY_INDEX] = indices
	var mesh = ArrayMesh.new()
	mesh.add_surface_from_arrays(Mesh.PRIMITIVE_TRIANGLES, arrays)
	return mesh

func _ready():
	var mesh = grid_mesh()
	for n in range(200):
		var instance = MeshInstance.new()
		instance.mesh = mesh
		instance.translation = Vector3((n % 20 - 9.5) * 0.7, (n / 20 - 4.5) * 0.7, 0)
		add_child(instance)
	var sun = DirectionalLight.new()
	add_child(sun)
	var camera = Camera.new()
	camera.fov = 30
	camera.near = 0.1
	camera.far = 10000
	camera.translation = Vector3(0, 0, 20)
	add_child(camera)
	camera.current = true
	started = OS.get_ticks_msec()

func _process(_delta):
	frames += 1
	var elapsed = OS.get_ticks_msec() - started
	if elapsed >= 1000 and counted == 0:
		counted = frames
		started = OS.get_ticks_msec()
	elif counted > 0 and elapsed >= 3000 and frames - counted >= 2:
		print("models godot frames ", frames - counted, " ms ", elapsed)
		get_tree().quit()
