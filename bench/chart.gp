# Latency distributions side by side, one box per contender (log scale),
# from latency.csv (contender,scan,ms). Run from the results folder:
#   gnuplot -e "csv='latency.csv'; png='latency.png'" chart.gp
set datafile separator ','
set terminal pngcairo size 900,560 noenhanced font ',10'
set output png
set title 'Scan latency: 13 digits + CR, from the port to the last key press in an X window'
set ylabel 'ms (log scale)'
set logscale y
set grid ytics mytics
set style fill solid 0.35 border -1
set style boxplot outliers pointtype 7
set style data boxplot
set boxwidth 0.5
unset key
set bmargin 4
name(i) = i == 1 ? 'comwedge' : i == 2 ? 'XTest floor' : i == 3 ? 'socat | xdotool type (default delay)' : 'socat | xdotool type --delay 0'
set xtics ('comwedge' 1, 'XTest floor' 2, "socat | xdotool\n(default delay)" 3, "socat | xdotool\n--delay 0" 4)
set xrange [0.4:4.6]
plot for [i=1:4] csv skip 1 using (i):(strcol(1) eq name(i) ? $3 : NaN) lc i
