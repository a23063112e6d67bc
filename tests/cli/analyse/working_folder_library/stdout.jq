# A material of ./materials in N-mm, used by an SI case: converted exactly
# (165000 MPa = 1.65e11 Pa, 0.184 mm = 1.84e-4 m, 1.58e-9 t/mm^3 =
# 1580 kg/m^3), with its Puck inclinations and source; the library's
# T300/5208 carries the carbon/epoxy inclinations, 0.35 and 0.30.
def near(x; y; r): ((x - y) | fabs) <= r * (y | fabs);
.[0] as $r | $r.materials.im as $im | $r.materials.cf as $cf
| near($im["E1"]; 1.65e11; 1e-15)
and near($im.density; 1580; 1e-15)
and $im.source == "coupon programme 7, batch 3"
and near($im.strengths.Xt; 2.5e9; 1e-15)
and $im.strengths.puck_p_plus == 0.32 and $im.strengths.puck_p_minus == 0.27
and near($im.strengths.e1t; 2500 / 165000; 1e-15)
and near($im.strengths.ST; 125e6; 1e-15)
and near($r.laminate.plies[0].thickness; 1.84e-4; 1e-15)
and $cf.density == null
and $cf.strengths.puck_p_plus == 0.35 and $cf.strengths.puck_p_minus == 0.30
and ($cf.source | startswith("T300/5208 carbon/epoxy: Tsai & Hahn"))
