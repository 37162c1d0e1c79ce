/* The chainbuild header from C: every exported function is called once and
 * the stores are reached by their C names. Arguments: a scratch folder. */
#include <protkit/chainbuild.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

/* Calls the geometry helpers on four fixed points, then writes a four-residue C-alpha trace into
   the folder, rebuilds it into the global stores and writes the stores out as records. A failed
   check prints its name and raises a counter but does not stop the run. The exit status is 0 when
   no check failed, 1 when some did, and 2 when the trace cannot be created. */
static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "c_api_test: %s\n", what);
    ++failures;
  }
}

/* Fills the whole name field with blanks, then copies the name over its start. No terminating NUL
   is written, and a name longer than the field is cut to the field's length. */
static void padded(char out[CHAINBUILD_NAMELEN], const char* name) {
  size_t len = strlen(name);
  memset(out, ' ', CHAINBUILD_NAMELEN);
  memcpy(out, name, len < CHAINBUILD_NAMELEN ? len : CHAINBUILD_NAMELEN);
}

int main(int argc, char** argv) {
  const char* dir = argc > 1 ? argv[1] : ".";
  char trace_path[512], out_path[512], name[CHAINBUILD_NAMELEN], report[256];
  const float a[3] = {0, 0, 0}, b[3] = {3.8f, 0, 0}, c[3] = {5, 3.5f, 0}, d[3] = {1, 1, 0};
  float v[3], w[3], x[3], y[3], z[3];
  FILE* f;
  int status;

  cross(b, c, v);
  /* With both points in the xy plane only z is left: 3.8 * 3.5 - 0 * 5. */
  check(v[2] == 3.8f * 3.5f, "cross");
  /* sqrt(25 + 12.25) is about 6.103. */
  check(dist3(c) > 6.1f && dist3(c) < 6.11f, "dist3");
  addcb(a, b, c, v, 1.538f);
  check(fabsf(dist3((float[3]){v[0] - b[0], v[1] - b[1], v[2] - b[2]}) - 1.538f) < 1e-4f, "addcb");
  addcg(a, b, c, d, v);
  check(isfinite(v[0]), "addcg");
  addmain(a, b, c, v, w, x, y, z, 1.0f, "ALA");
  check(isfinite(w[0]) && isfinite(z[2]), "addmain");
  addmaic(a, b, c, v, w, x, y, z, 1.0f);
  check(isfinite(w[0]) && isfinite(z[2]), "addmaic");

  snprintf(trace_path, sizeof trace_path, "%s/c_api_trace.pdb", dir);
  snprintf(out_path, sizeof out_path, "%s/c_api_out.pdb", dir);
  f = fopen(trace_path, "w");
  if (!f) return 2;
  fputs(
      "ATOM      1  CA  GLY A   1      11.000   2.000   3.000\n"
      "ATOM      2  CA  PRO A   2      14.800   2.000   3.000\n"
      "ATOM      3  CA  ALA A   3      16.000   5.500   3.000\n"
      "ATOM      4  CA  SER A   4      19.000   6.000   5.000\n",
      f);
  fclose(f);

  padded(name, trace_path);
  atomg(name);
  check(cas.nres == 4 && memcmp(cas.resnam[1], "PRO", 3) == 0, "atomg");
  check(cas.rmat[0][4] == 1.0f && atoms.xcb[3][0] != 0.0f, "stores");
  status = tryatomg(name, report, sizeof report);
  check(status == CHAINBUILD_OK, "tryatomg");
  f = fopen(trace_path, "r");
  status = tryatomgfile(f, "trace", report, sizeof report);
  fclose(f);
  check(status == CHAINBUILD_OK, "tryatomgfile");

  padded(name, out_path);
  caord(name);
  check(trycaord(name, report, sizeof report) == CHAINBUILD_OK, "trycaord");
  /* Append mode keeps the 21 records that trycaord has just written in place of caord's, so this
     second copy brings the file to 42. */
  f = fopen(out_path, "a");
  check(trycaordfile(f, report, sizeof report) == CHAINBUILD_OK, "trycaordfile");
  fclose(f);
  {
    /* GLY 4 + PRO 7 + ALA 5 + SER 5 records, twice. */
    int lines = 0, ch;
    f = fopen(out_path, "r");
    while ((ch = fgetc(f)) != EOF) lines += ch == '\n';
    fclose(f);
    check(lines == 2 * 21, "record count");
  }
  return failures == 0 ? 0 : 1;
}
