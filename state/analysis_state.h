// The shared analysis state: every value that more than one procedure of the
// program uses, under its own name. It lives for the whole run, starts as all
// zeros (apart from the four constants, which start with their values) and is
// never reset, so a value keeps what was last stored in it across load cases
// too. Value-initialise it (std::make_unique<AnalysisState>(), AnalysisState{})
// so that every other member starts as zero.
//
// This component uses no other TORVISK code.
#pragma once

#include <array>
#include <cassert>

namespace torvisk {

/// A one-based array of N values, indexed a(1) .. a(N) as the equations are.
template <class T, int N>
struct Array1 {
  T v[N];
  T& operator()(int k) { assert(1 <= k && k <= N); return v[k - 1]; }
  const T& operator()(int k) const { assert(1 <= k && k <= N); return v[k - 1]; }
  T* data() { return v; }
  const T* data() const { return v; }
};

/// A one-based N-by-M table a(i, j); row i's M values are contiguous, so a
/// ply's three components (ply, 1..3) form one 3-vector for the matrix kit.
template <class T, int N, int M>
struct Array2 {
  T v[N][M];
  T& operator()(int i, int j) {
    assert(1 <= i && i <= N && 1 <= j && j <= M);
    return v[i - 1][j - 1];
  }
  const T& operator()(int i, int j) const {
    assert(1 <= i && i <= N && 1 <= j && j <= M);
    return v[i - 1][j - 1];
  }
  T* row(int i) { assert(1 <= i && i <= N); return v[i - 1]; }
  const T* row(int i) const { assert(1 <= i && i <= N); return v[i - 1]; }
};

/// A one-based N-by-M-by-L table a(i, j, k).
template <class T, int N, int M, int L>
struct Array3 {
  T v[N][M][L];
  T& operator()(int i, int j, int k) {
    assert(1 <= i && i <= N && 1 <= j && j <= M && 1 <= k && k <= L);
    return v[i - 1][j - 1][k - 1];
  }
  const T& operator()(int i, int j, int k) const {
    assert(1 <= i && i <= N && 1 <= j && j <= M && 1 <= k && k <= L);
    return v[i - 1][j - 1][k - 1];
  }
};

/// A 3-by-3 real matrix stored column by column, as the matrix kit expects:
/// element (i, j) is the ((j - 1) * 3 + i)-th real.
struct Matrix3 {
  float v[9];
  float& operator()(int i, int j) {
    assert(1 <= i && i <= 3 && 1 <= j && j <= 3);
    return v[(j - 1) * 3 + (i - 1)];
  }
  float operator()(int i, int j) const {
    assert(1 <= i && i <= 3 && 1 <= j && j <= 3);
    return v[(j - 1) * 3 + (i - 1)];
  }
  float* data() { return v; }
  const float* data() const { return v; }
};

using Vector3 = Array1<float, 3>;   // (x, y, xy) or (1, 2, 12)
using Name12 = std::array<char, 12>;  // a file name as typed: 12 columns

constexpr int kMaxPlies = 50;
constexpr int kMaxMaterials = 10;  // 9 ply materials and the core material
constexpr int kMaterialProperties = 10;  // the columns of MATPROP, E1 .. MTHICK

// Column numbers of MATPROP(m, j).
enum MaterialProperty {
  E1 = 1, E2, G12, NU12, ALF1, ALF2, BET1, BET2, TEMP1, MTHICK
};

struct AnalysisState {
  // Constants, never changed.
  int IONE = 1;       // a dimension argument of the matrix kit
  int ITHREE = 3;     // a dimension argument of the matrix kit
  char NO_UC = 'N';   // a no answer
  char NO_LC = 'n';   // a no answer

  // Answers: the first column of the typed line, as typed.
  char ANSMORE;  // continue? further load cases? engineering constants?
  char ANSFILE;  // laminate / loading stored in a data file?
  char ANSSYM;   // laminate symmetric about the mid-plane?
  char ANSCORE;  // nonstructural core ply?
  char ANSLIB;   // ply materials from the material library?
  char ANSMKS;   // MKS units for the library?
  char ANSSAVE;  // save the laminate / the loading?
  char ANSSTRN;  // strain-input flag of the load case
  char ANSLOAD;  // mechanical loads considered?

  // File names, 12 columns as typed.
  Name12 LAMFILE;  // laminate data file
  Name12 LODFILE;  // loading data file
  Name12 OUTFILE;  // report file
  Name12 MATFILE;  // material library file

  // Laminate.
  int NMAT;                                  // materials, the core material included
  int NPLY;                                  // plies, the core ply included
  int ICORE;                                 // core ply from the top; 0: no core
  Array1<float, kMaxPlies> THETA;            // ply orientation, degrees
  Array1<float, kMaxPlies> THICK;            // ply thickness
  Array1<int, kMaxPlies> MATNO;              // material number of the ply
  Array2<float, kMaxMaterials, kMaterialProperties> MATPROP;  // (material, property)

  // Loading.
  Vector3 NMECH;                      // applied in-plane loads Nxx, Nyy, Nxy
  Vector3 MMECH;                      // applied moments Mxx, Myy, Mxy
  float TSERV;                        // service temperature
  float TCURE;                        // cure temperature
  Array1<float, kMaxMaterials> MOIST;  // final moisture content by material, percent

  // Analysis results.
  float HTOT;                                  // total laminate thickness
  Array1<float, kMaxPlies> HCUM;               // THICK(1) + ... + THICK(k)
  Array1<float, kMaxPlies + 1> ZSURF;          // face k of the plies from the mid-plane, + toward ply 1
  Array2<float, kMaxMaterials, 5> UINV;        // (material, invariant): U1 .. U5
  Matrix3 QMAT;                                // reduced stiffness of the material in hand
  Array3<float, kMaxPlies, 5, 3> ZFAC;         // (ply, term, power) factors
  Matrix3 AMAT, BMAT, DMAT;                    // [A], [B], [D]
  Matrix3 APRM, BPRM, CPRM, DPRM;              // [A'], [B'], [C'], [D']
  Array1<float, 8> ENGC;                       // EsubX EsubY GsubXY NUsubXY NUsubYX EflexX EflexY Gflex
  Vector3 NENV, MENV;                          // environmental load and moment resultants
  Array2<float, kMaxPlies, 2> E12EX, S12EX;    // free ply strains (1, 2) and their stresses
  Vector3 EPS0, CURV;                          // total mid-plane strains and curvatures
  Vector3 EPS0MC, EPS0EN;                      // mechanical / environmental mid-plane strains
  Vector3 CURVMC, CURVEN;                      // mechanical / environmental curvatures
  Array2<float, kMaxPlies, 3> EXYMC, EXYEN;    // ply strains in x-y: mechanical / environmental
  Array2<float, kMaxPlies, 3> E12TT, E12MC, E12RS, E12EN;  // ply strains in 1-2
  Array2<float, kMaxPlies, 3> S12TT, S12MC, S12RS, S12EN;  // ply stresses in 1-2
};

/// True when a one-character answer is a no: 'N' or 'n', nothing else.
inline bool is_no(const AnalysisState& s, char answer) {
  return answer == s.NO_UC || answer == s.NO_LC;
}

/// The refusal of an answer beyond the limits, written under A39 by every
/// question that asks again.
inline constexpr char kInvalidResponse[] = " **** Invalid response ****";

/// True when the laminate has a nonstructural core ply: any core answer but a no.
inline bool has_core(const AnalysisState& s) { return !is_no(s, s.ANSCORE); }

/// True when ply k is the core ply of a laminate that has one.
inline bool is_core_ply(const AnalysisState& s, int k) { return has_core(s) && k == s.ICORE; }

/// Number of ply materials: the core material (the last, NMAT) does not count.
inline int npmat(const AnalysisState& s) { return has_core(s) ? s.NMAT - 1 : s.NMAT; }

}  // namespace torvisk
