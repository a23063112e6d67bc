#include "analysis/matrix3.h"

#include <cmath>

namespace torvisk {

namespace {

// Column-major position of element (i, j), both counted from 1, of a matrix
// with `rows` rows.
inline int at(int i, int j, int rows) { return (j - 1) * rows + (i - 1); }

// The first pass of every operation: the output is cleared row by row.
void clear(int n, int m, float* c) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) c[at(i, j, n)] = 0.0f;
}

}  // namespace

void MADD(const float* a, const float* b, int n, int m, float* c) {
  clear(n, m, c);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) c[at(i, j, n)] = a[at(i, j, n)] + b[at(i, j, n)];
}

void MSUBT(const float* a, const float* b, int n, int m, float* c) {
  clear(n, m, c);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) c[at(i, j, n)] = a[at(i, j, n)] - b[at(i, j, n)];
}

void MSCALE(const float* a, int n, int m, float s, float* b) {
  clear(n, m, b);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) b[at(i, j, n)] = s * a[at(i, j, n)];
}

void MMULT(const float* a, const float* b, int l, int m, int n, float* c) {
  clear(l, n, c);
  // The running sum lives in the output element and is rounded after every
  // term, k ascending.
  for (int i = 1; i <= l; ++i)
    for (int j = 1; j <= n; ++j)
      for (int k = 1; k <= m; ++k)
        c[at(i, j, l)] = a[at(i, k, l)] * b[at(k, j, m)] + c[at(i, j, l)];
}

void MINV3(const float* a, float* ainv) { inverse_found(a, ainv); }

bool inverse_found(const float* a, float* ainv) {
  bool every_pivot = true;
  // W = [A | I], three rows of six, indexed w[i - 1][j - 1].
  float w[3][6];
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      w[i - 1][j - 1] = a[at(i, j, 3)];
      w[i - 1][j + 2] = (i == j) ? 1.0f : 0.0f;
    }
  for (int k = 1; k <= 3; ++k) {
    // Pivot: the first row of largest magnitude; equal magnitudes keep the
    // earlier row.
    int p = k;
    float pivot = 0.0f;
    for (int i = k; i <= 3; ++i)
      if (std::fabs(w[i - 1][k - 1]) > std::fabs(pivot)) {
        p = i;
        pivot = w[i - 1][k - 1];
      }
    if (pivot == 0.0f) {  // no usable pivot: the column is passed over
      every_pivot = false;
      continue;
    }
    for (int j = 1; j <= 6; ++j) {
      const float t = w[p - 1][j - 1];
      w[p - 1][j - 1] = w[k - 1][j - 1];
      w[k - 1][j - 1] = t / pivot;
    }
    for (int i = 1; i <= 3; ++i) {
      if (i == k) continue;
      const float f = w[i - 1][k - 1];  // saved before row i changes
      for (int j = 1; j <= 6; ++j) w[i - 1][j - 1] = w[i - 1][j - 1] - w[k - 1][j - 1] * f;
    }
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) ainv[at(i, j, 3)] = w[i - 1][j + 2];
  return every_pivot;
}

}  // namespace torvisk
