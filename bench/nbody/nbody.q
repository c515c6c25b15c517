// N-body: real64 steps of five bodies over arrays. Argument: steps.
CONST INT bodies = 5
REAL64 x[5], y[5], z[5], vx[5], vy[5], vz[5], mass[5]

METHOD place(INT i, REAL64 px, REAL64 py, REAL64 pz, REAL64 qx, REAL64 qy, REAL64 qz, REAL64 m)
CONST REAL64 year = 365.24
x[i] = px
y[i] = py
z[i] = pz
vx[i] = qx * year
vy[i] = qy * year
vz[i] = qz * year
mass[i] = m * 39.47841760435743
END

METHOD energy() RETURNS REAL64
REAL64 e = 0.0
INT i = 0
LOOP i < bodies
e += 0.5 * mass[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i])
INT j = i + 1
LOOP j < bodies
REAL64 dx = x[i] - x[j]
REAL64 dy = y[i] - y[j]
REAL64 dz = z[i] - z[j]
e -= mass[i] * mass[j] / sqrt(dx * dx + dy * dy + dz * dz)
j += 1
END LOOP
i += 1
END LOOP
RETURN e
END

METHOD advance(REAL64 dt)
INT i = 0
LOOP i < bodies
INT j = i + 1
LOOP j < bodies
REAL64 dx = x[i] - x[j]
REAL64 dy = y[i] - y[j]
REAL64 dz = z[i] - z[j]
REAL64 d2 = dx * dx + dy * dy + dz * dz
REAL64 mag = dt / (d2 * sqrt(d2))
REAL64 mi = mass[i] * mag
REAL64 mj = mass[j] * mag
vx[i] -= dx * mj
vy[i] -= dy * mj
vz[i] -= dz * mj
vx[j] += dx * mi
vy[j] += dy * mi
vz[j] += dz * mi
j += 1
END LOOP
i += 1
END LOOP
i = 0
LOOP i < bodies
x[i] += dt * vx[i]
y[i] += dt * vy[i]
z[i] += dt * vz[i]
i += 1
END LOOP
END

// The momentum of the others cancels the sun's.
METHOD offset()
REAL64 px, py, pz = 0.0
INT i = 0
LOOP i < bodies
px += vx[i] * mass[i]
py += vy[i] * mass[i]
pz += vz[i] * mass[i]
i += 1
END LOOP
vx[0] = -px / 39.47841760435743
vy[0] = -py / 39.47841760435743
vz[0] = -pz / 39.47841760435743
END

METHOD run(INT steps) RETURNS STRING
place(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0)
place(1, 4.84143144246472090, -1.16032004402742839, -0.103622044471123109, 0.00166007664274403694, 0.00769901118419740425, -0.0000690460016972063023, 0.000954791938424326609)
place(2, 8.34336671824457987, 4.12479856412430479, -0.403523417114321381, -0.00276742510726862411, 0.00499852801234917238, 0.0000230417297573763929, 0.000285885980666130812)
place(3, 12.8943695621391310, -15.1111514016986312, -0.223307578892655734, 0.00296460137564761618, 0.00237847173959480950, -0.0000296589568540237556, 0.0000436624404335156298)
place(4, 15.3796971148509165, -25.9193146099879641, 0.179258772950371181, 0.00268067772490389322, 0.00162824170038242295, -0.0000951592254519715870, 0.0000515138902046611451)
offset()
INT64 before = -energy() * 1000000000.0
INT k = 0
LOOP k < steps
advance(0.01)
k += 1
END LOOP
INT64 after = -energy() * 1000000000.0
RETURN "nbody " + before + " " + after
END
INT steps = program.args[length(program.args) - 1]
PRINTLN run(steps)
