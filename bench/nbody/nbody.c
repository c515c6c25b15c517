/* N-body: real64 steps of five bodies over arrays. Argument: steps. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* Advances five mutually attracting bodies in fixed steps and prints the system's energy before
   and after, so drift shows as a difference between two integers. The state lives in parallel
   file-level arrays indexed by body, which place fills and every other function reads. All bodies
   must be placed before offset runs, and offset must run before the first energy reading. */
#define BODIES 5
static const double solarMass = 39.47841760435743;
static double x[BODIES], y[BODIES], z[BODIES], vx[BODIES], vy[BODIES], vz[BODIES], mass[BODIES];

/* Velocities arrive per day and are stored per year. Masses arrive as fractions of the sun's and
   are scaled by solarMass, which already contains the gravitational constant, so no separate
   factor appears in energy or advance. */
static void place(int i, double px, double py, double pz, double qx, double qy, double qz, double m) {
  const double year = 365.24;
  x[i] = px;
  y[i] = py;
  z[i] = pz;
  vx[i] = qx * year;
  vy[i] = qy * year;
  vz[i] = qz * year;
  mass[i] = m * solarMass;
}

static double energy(void) {
  double e = 0.0;
  for (int i = 0; i < BODIES; i++) {
    e += 0.5 * mass[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i]);
    /* Starting at i + 1 counts each pair's potential once and never divides by a body's zero
       distance to itself. */
    for (int j = i + 1; j < BODIES; j++) {
      double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
      e -= mass[i] * mass[j] / sqrt(dx * dx + dy * dy + dz * dz);
    }
  }
  return e;
}

static void advance(double dt) {
  for (int i = 0; i < BODIES; i++) {
    for (int j = i + 1; j < BODIES; j++) {
      double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
      double d2 = dx * dx + dy * dy + dz * dz;
      /* Multiplying by dx later restores one power of distance: at separation 2 this is dt / 8,
         and 2 * dt / 8 gives the inverse-square dt / 4. */
      double mag = dt / (d2 * sqrt(d2));
      double mi = mass[i] * mag, mj = mass[j] * mag;
      vx[i] -= dx * mj;
      vy[i] -= dy * mj;
      vz[i] -= dz * mj;
      vx[j] += dx * mi;
      vy[j] += dy * mi;
      vz[j] += dz * mi;
    }
  }
  /* Positions move only after every pair has been handled; moving them earlier would give later
     pairs a mix of old and new places. */
  for (int i = 0; i < BODIES; i++) {
    x[i] += dt * vx[i];
    y[i] += dt * vy[i];
    z[i] += dt * vz[i];
  }
}

/* The momentum of the others cancels the sun's. */
static void offset(void) {
  double px = 0.0, py = 0.0, pz = 0.0;
  for (int i = 0; i < BODIES; i++) {
    px += vx[i] * mass[i];
    py += vy[i] * mass[i];
    pz += vz[i] * mass[i];
  }
  /* The sums include body 0, still at rest here. A second call would find a total near zero and
     stop the sun again. */
  vx[0] = -px / solarMass;
  vy[0] = -py / solarMass;
  vz[0] = -pz / solarMass;
}

int main(int argc, char** argv) {
  int steps = argc > 1 ? atoi(argv[1]) : 1000;
  place(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
  place(1, 4.84143144246472090, -1.16032004402742839, -0.103622044471123109, 0.00166007664274403694,
        0.00769901118419740425, -0.0000690460016972063023, 0.000954791938424326609);
  place(2, 8.34336671824457987, 4.12479856412430479, -0.403523417114321381, -0.00276742510726862411,
        0.00499852801234917238, 0.0000230417297573763929, 0.000285885980666130812);
  place(3, 12.8943695621391310, -15.1111514016986312, -0.223307578892655734, 0.00296460137564761618,
        0.00237847173959480950, -0.0000296589568540237556, 0.0000436624404335156298);
  place(4, 15.3796971148509165, -25.9193146099879641, 0.179258772950371181, 0.00268067772490389322,
        0.00162824170038242295, -0.0000951592254519715870, 0.0000515138902046611451);
  offset();
  long long before = (long long)(-energy() * 1000000000.0);
  for (int k = 0; k < steps; k++) advance(0.01);
  long long after = (long long)(-energy() * 1000000000.0);
  printf("nbody %lld %lld\n", before, after);
  return 0;
}
