/* The residue model, residuearea, sasa_job, surface_analysis and surfacetables headers compile as C,
 * and every function links and runs. */
#include <protkit/leerichards.h>
#include <protkit/residue_model.h>
#include <protkit/residuearea.h>
#include <protkit/sasa_job.h>
#include <protkit/selection.h>
#include <protkit/structfile.h>
#include <protkit/surface_analysis.h>
#include <protkit/surfacetables.h>
#include <protkit/vector.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* Calls the library from plain C and reports through the exit status. check prints and counts each
   failed condition, so one failure does not stop the rest. main first fills the global chain and
   sidechain arrays by hand, then loads ubiquitin both into them and into a separate model, and
   goes on to the job, Lee-Richards and selection calls. ResidueModelFree clears the globals; a
   model held by pointer needs ResidueModelDelete. */
static int failures = 0;
static void check(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

/* Keeps only the latest count, so after the run the integer behind data holds the last progress
   reported. */
static void count_progress(int done, int total, void *data) {
  (void)total;
  *(int *)data = done;
}

int main(void) {
  double v[3] = {3.0, 4.0, 0.0}, origin[3] = {0.0, 0.0, 0.0}, length = 0.0;
  double low[3] = {-1.0, -1.0, -1.0}, high[3] = {1.0, 1.0, 1.0};
  double resarea[2], mainarea[8], sidearea[1];
  ResidueModel *own;
  SurfaceOptions surface;
  int neighbours[77];
  char set[] = "protor";
  int k, done = 0;
  FlagaccessOptions options = FlagaccessDefaults;
  ModelLoadOptions load = ModelLoadDefaults;
  pdb_entry *entry;

  check(Distance(v, origin) == 5.0, "Distance");
  /* Scales v in place to (0.6, 0.8, 0) and stores the old length 5, so Distance has to be checked
     before it. */
  Norm(v, &length);
  check(length == 5.0 && fabs(v[0] - 0.6) < 1e-15, "Norm");
  check(ModelElementOf("1HB") == 'H' && ModelElementRadius("OXT") == 1.52, "element radii");

  /* One isolated residue: a carbon in the N slot, placeholders, one oxygen. */
  check(ResidueModelAlloc(1, 1) == 0, "ResidueModelAlloc");
  for (k = 0; k < 4; ++k) {
    chain[1].mainatom[k].x = 0.0;
    chain[1].mainatom[k].radius = -RESIDUE_MODEL_PROBE;
  }
  chain[1].mainatom[0].radius = 1.7;
  chain[1].nside = 1;
  /* The expanded spheres reach 3.1 and 2.92, together 6.02, so at 50 apart neither covers any of
     the other. */
  sidechain[0].x = 50.0;
  sidechain[0].radius = 1.52;
  /* Up and down by the same amount: the areas below still rest on 1.7 and 1.52. */
  AddToAllAtomRadii(0.5);
  AddToAllAtomRadii(-0.5);
  /* The atoms were placed by hand, not by the loader, so the centres must be worked out before
     neighbours are sought. */
  CalcResidueCenters();
  FindNeighbourRes(low, high);
  Flagaccess(2);
  /* Two whole spheres with a probe of 1.4: 12.56637 * (9.61 + 8.5264) is about 227.91, which
     rounds to 228. */
  check(chain[1].access == (int)floor(12.56637 * (3.1 * 3.1 + 2.92 * 2.92) + 0.5), "Flagaccess");
  options.threads = 2;
  options.progress = count_progress;
  options.progress_data = &done;
  check(FlagaccessAreas(2, &options, mainarea, sidearea, resarea) == 0, "FlagaccessAreas");
  /* Main-chain areas come four to a residue with residue 0 unused, so index 4 is the first slot of
     residue 1. */
  check(done == 1 && fabs(resarea[1] - mainarea[4] - sidearea[0]) < 1e-9, "atom areas");
  ResidueModelFree();

  entry = get_pdb(PROTKIT_TEST_DATA "/1ubq.pdb", 0, 0);
  check(entry != NULL, "get_pdb");
  load.radii = MODEL_RADII_FUNCTION;
  load.radius = SurfaceRadiusFunction;
  load.radius_data = set;
  check(ResidueModelLoad(entry, &load) == 76, "ResidueModelLoad");
  check(chain[1].mainatom[1].radius == 1.88, "ProtOr radius of CA");
  own = ResidueModelRead(entry, &load);
  check(own != NULL && own->nresidues == 76, "ResidueModelRead");
  if (own != NULL) {
    surface = SurfaceDefaults;
    surface.depth = 1;
    check(ResidueModelSurface(own, &surface) == 0 && own->residues[1].area > 0.0,
          "ResidueModelSurface");
    /* The box is that of residue 1 itself, so at least that residue must be found. */
    check(ResidueModelNeighbours(own, own->residues[1].boxlow, own->residues[1].boxhigh,
                                 neighbours) >= 1,
          "ResidueModelNeighbours");
    /* The area run works with radii enlarged by the probe, but the model must still show the plain
       1.88. */
    check(own->residues[1].mainatom[1].radius == 1.88, "radii untouched");
    {
      /* One entry more than there are residues, because they are numbered from 1. */
      ResidueClassAreas *classes = calloc((size_t)own->nresidues + 1, sizeof *classes);
      check(classes != NULL && ResidueModelClassAreas(own, set, classes) == 0 &&
                fabs(classes[1].side + classes[1].main - own->residues[1].area) < 1e-9,
            "ResidueModelClassAreas");
      free(classes);
    }
    {
      /* Zeroed first, so the null group can be checked and the release is given a defined struct
         after the refusal. */
      SurfaceInterface iface = {0};
      check(ResidueModelInterface(own, "A", "A", &surface, &iface) == -1 && iface.group == NULL,
            "ResidueModelInterface refuses a chain in both groups");
      SurfaceInterfaceRelease(&iface);
    }
  }
  ResidueModelDelete(own);
  {
    /* The whole job in one call, its request from the defaults. */
    const char *chains[] = {"A"};
    SasaJobRequest request = SasaJobRequestDefaults;
    SasaJobResult *result;
    /* A lone "A" names no second group and yields a message for the caller to free; "A:B" yields
       null. */
    char *why = SasaJobInterfaceProblem("A");
    request.chains = chains;
    request.nchains = 1;
    request.per_atom = 1;
    result = SasaJobRun(entry, &request);
    check(result != NULL && result->status == SASA_JOB_OK && result->nresidues == 76 &&
              result->nchains == 1 && result->natoms > 600 && result->message == NULL &&
              fabs(result->total - 4872.35) < 0.005,
          "SasaJobRun");
    SasaJobResultFree(result);
    /* A null result must be accepted. */
    SasaJobResultFree(NULL);
    check(why != NULL && SasaJobInterfaceProblem("A:B") == NULL && SasaJobChainNameFits("A") &&
              SasaJobChainNameFits("AB") && !SasaJobChainNameFits("A,B") && SasaJobColumnCount == 9,
          "sasa_job checks");
    free(why);
  }
  free_pdb(entry);
  ResidueModelFree();
  own = ResidueModelCreate(2, 3);
  check(own != NULL && own->nresidues == 2 && own->nsidechain == 3, "ResidueModelCreate");
  if (own != NULL) ResidueModelCenters(own, 1.4);
  {
    LeeRichardsOptions lr = LeeRichardsDefaults;
    /* One free sphere of radius 1.6 + 1.4 = 3 has area 36 pi, or 144 * atan(1). Seven slices
       suffice, since the area of a slice of a sphere depends only on its thickness. */
    double xyz[3] = {0.0, 0.0, 0.0}, radius[1] = {1.6}, area[1] = {0.0};
    lr.slices = 7;
    check(LeeRichardsAreas(1, xyz, radius, &lr, area) == 0 && fabs(area[0] - 144.0 * atan(1.0)) < 1e-9,
          "LeeRichardsAreas");
    check(own == NULL || ResidueModelLeeRichards(own, NULL) == 0, "ResidueModelLeeRichards");
  }
  {
    SelectionAtom atoms[2] = {{"A", 1, ' ', "ALA", "CA", "C"}, {"A", 2, ' ', "GLY", "N", NULL}};
    double areas[2] = {1.5, 2.0};
    char *message = NULL;
    /* The part before the comma names the selection, the rest is the condition. Lower-case "ca"
       matches atom CA but not the glycine N, so the area is 1.5 and not 3.5. */
    Selection *sel = SelectionParse("ca, name ca", NULL);
    check(sel != NULL && SelectionMatches(sel, &atoms[0]) == 1 &&
              SelectionArea(sel, 2, atoms, areas) == 1.5 && SelectionName(sel)[0] == 'c',
          "SelectionParse");
    SelectionDelete(sel);
    /* "name" without a value is an error, and its message belongs to the caller. */
    check(SelectionParse("ca, name", &message) == NULL && message != NULL, "SelectionParse error");
    free(message);
  }
  ResidueModelDelete(own);

  check(SurfaceRadiusSetKnown("oons") && SurfaceRadius("oons", "ALA", "N") == 1.55,
        "SurfaceRadius");
  check(MaxResidueAreaKnown("Wilke") && MaxResidueArea("Wilke", "GLY") == 104.0, "MaxResidueArea");
  /* The sulphur of methionine is polar in the ProtOr set but not when no set is named. */
  check(SurfaceAtomPolar("protor", "MET", "SD") == 1 &&
            SurfaceAtomIsPolar(NULL, "MET", "SD") == 0 && SurfaceAtomMainChain("OXT") == 1,
        "atom classes");
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
