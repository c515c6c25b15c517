-- N-body: real64 steps of five bodies over arrays. Argument: steps.
local sqrt = math.sqrt
local BODIES = 5
local solarMass = 39.47841760435743
local x, y, z, vx, vy, vz, mass = {}, {}, {}, {}, {}, {}, {}

local function place(i, px, py, pz, qx, qy, qz, m)
  local year = 365.24
  x[i], y[i], z[i] = px, py, pz
  vx[i], vy[i], vz[i] = qx * year, qy * year, qz * year
  mass[i] = m * solarMass
end

local function energy()
  local e = 0.0
  for i = 0, BODIES - 1 do
    e = e + 0.5 * mass[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i])
    for j = i + 1, BODIES - 1 do
      local dx, dy, dz = x[i] - x[j], y[i] - y[j], z[i] - z[j]
      e = e - mass[i] * mass[j] / sqrt(dx * dx + dy * dy + dz * dz)
    end
  end
  return e
end

local function advance(dt)
  for i = 0, BODIES - 1 do
    for j = i + 1, BODIES - 1 do
      local dx, dy, dz = x[i] - x[j], y[i] - y[j], z[i] - z[j]
      local d2 = dx * dx + dy * dy + dz * dz
      local mag = dt / (d2 * sqrt(d2))
      local mi, mj = mass[i] * mag, mass[j] * mag
      vx[i] = vx[i] - dx * mj
      vy[i] = vy[i] - dy * mj
      vz[i] = vz[i] - dz * mj
      vx[j] = vx[j] + dx * mi
      vy[j] = vy[j] + dy * mi
      vz[j] = vz[j] + dz * mi
    end
  end
  for i = 0, BODIES - 1 do
    x[i] = x[i] + dt * vx[i]
    y[i] = y[i] + dt * vy[i]
    z[i] = z[i] + dt * vz[i]
  end
end

-- The momentum of the others cancels the sun's.
local function offset()
  local px, py, pz = 0.0, 0.0, 0.0
  for i = 0, BODIES - 1 do
    px = px + vx[i] * mass[i]
    py = py + vy[i] * mass[i]
    pz = pz + vz[i] * mass[i]
  end
  vx[0], vy[0], vz[0] = -px / solarMass, -py / solarMass, -pz / solarMass
end

-- Toward zero, as C's conversion to an integer.
local function truncate(v)
  if v < 0 then return -math.floor(-v) end
  return math.floor(v)
end

local steps = tonumber(arg[1]) or 1000
place(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0)
place(1, 4.84143144246472090, -1.16032004402742839, -0.103622044471123109, 0.00166007664274403694,
      0.00769901118419740425, -0.0000690460016972063023, 0.000954791938424326609)
place(2, 8.34336671824457987, 4.12479856412430479, -0.403523417114321381, -0.00276742510726862411,
      0.00499852801234917238, 0.0000230417297573763929, 0.000285885980666130812)
place(3, 12.8943695621391310, -15.1111514016986312, -0.223307578892655734, 0.00296460137564761618,
      0.00237847173959480950, -0.0000296589568540237556, 0.0000436624404335156298)
place(4, 15.3796971148509165, -25.9193146099879641, 0.179258772950371181, 0.00268067772490389322,
      0.00162824170038242295, -0.0000951592254519715870, 0.0000515138902046611451)
offset()
local before = truncate(-energy() * 1000000000.0)
for _ = 1, steps do advance(0.01) end
local after = truncate(-energy() * 1000000000.0)
print(string.format("nbody %d %d", before, after))
