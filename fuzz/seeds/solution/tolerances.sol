# header

x_0 0.9999999999
x_3 -0
e_2 1e-10
# note
x_99999 1
