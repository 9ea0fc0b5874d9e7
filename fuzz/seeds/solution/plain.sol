# Objective value = 0.1
x_0 1
x_1 0
e_0 1
c_0_1 0
s_1_2 1
g_0 0
